/* Declares double n and points r at it, then redeclares n as a function taking int; main
   subscripts n. */
double n;
double *r = &n;
int n(int);
int main(void) {
    n[1];
    return 0;
}
