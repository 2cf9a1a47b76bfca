/* Points r at int n(int), then defines the enum tag n; main takes sizeof n. */
int n(int);
int (*r)(int) = n;
enum n { A };
int main(void) {
    sizeof n;
    return 0;
}
