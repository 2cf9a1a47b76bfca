/* Declares double n and points r at it, then defines n as a function returning its argument plus
   one. */
double n;
double *r = &n;
int n(int a) { return a + 1; }
int main(void) {
    r;
    return 0;
}
