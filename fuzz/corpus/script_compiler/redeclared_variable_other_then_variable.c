/* Declares double n and points r at it, then redeclares n with type int; main takes sizeof r. */
double n;
double *r = &n;
int n;
int main(void) {
    sizeof r;
    return 0;
}
