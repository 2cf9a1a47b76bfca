/* Points r at the defined int function n, then declares double n; main reads r->m. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
double n;
int main(void) {
    r->m;
    return 0;
}
