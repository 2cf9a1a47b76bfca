/* Points r at the int pointer n, then declares int n(int); main writes n x. */
int *n;
int **r = &n;
int n(int);
int main(void) {
    n x; x;
    return 0;
}
