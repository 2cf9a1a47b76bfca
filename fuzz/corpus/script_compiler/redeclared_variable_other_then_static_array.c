/* Declares double n and points r at it, then redeclares n as a static int array; main uses n as a
   type name. */
double n;
double *r = &n;
static int n[2];
int main(void) {
    n x; x;
    return 0;
}
