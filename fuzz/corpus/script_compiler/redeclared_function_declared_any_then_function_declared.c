/* Points r at int n(), then declares int n(int); main takes sizeof n. */
int n();
int (*r)() = n;
int n(int);
int main(void) {
    sizeof n;
    return 0;
}
