/* Points r at int n(int), then declares double n; main reads r[0]. */
int n(int);
int (*r)(int) = n;
double n;
int main(void) {
    r[0];
    return 0;
}
