/* Points r at int n(), then declares int n; main writes n x. */
int n();
int (*r)() = n;
int n;
int main(void) {
    n x; x;
    return 0;
}
