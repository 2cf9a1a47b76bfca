/* Declares double n and points r at it, then reuses n as a typedef for int; main uses n alone as a
   statement. */
double n;
double *r = &n;
typedef int n;
int main(void) {
    n;
    return 0;
}
