/* Declares int n and points r at it, then reuses n as a typedef for a function taking double and
   int; main takes &n. */
int n;
int *r = &n;
typedef double n(double, int);
int main(void) {
    &n;
    return 0;
}
