/* Points r at the int array n, then declares n as an int pointer; main reads n.m. */
int n[4];
int *r = n;
int *n;
int main(void) {
    n.m;
    return 0;
}
