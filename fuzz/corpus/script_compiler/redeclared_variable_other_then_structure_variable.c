/* Declares double n and points r at it, then redeclares n as a variable of struct S; main declares
   y of struct n and reads y.m. */
double n;
double *r = &n;
struct S { int m; } n;
int main(void) {
    struct n y; y.m;
    return 0;
}
