/* Declares double n and points r at it, then redeclares n as an array of four ints; main reads
   r[0]. */
double n;
double *r = &n;
int n[4];
int main(void) {
    r[0];
    return 0;
}
