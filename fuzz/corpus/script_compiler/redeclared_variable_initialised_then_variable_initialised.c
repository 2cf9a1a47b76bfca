/* Defines int n with initialiser 3 twice at file scope, with r taking its address in between; main
   applies a subscript to n. */
int n = 3;
int *r = &n;
int n = 3;
int main(void) {
    n[1];
    return 0;
}
