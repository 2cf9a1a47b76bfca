/* Points r at the int array n, then defines the enum tag n; main writes n x. */
int n[4];
int *r = n;
enum n { A };
int main(void) {
    n x; x;
    return 0;
}
