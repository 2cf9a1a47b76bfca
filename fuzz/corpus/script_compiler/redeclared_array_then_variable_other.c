/* Points r at the int array n, then declares double n; main takes sizeof n. */
int n[4];
int *r = n;
double n;
int main(void) {
    sizeof n;
    return 0;
}
