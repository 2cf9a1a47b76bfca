/* Declares double n and points r at it, then reuses n as a typedef for an array of four ints; main
   takes sizeof(n). */
double n;
double *r = &n;
typedef int n[4];
int main(void) {
    sizeof(n);
    return 0;
}
