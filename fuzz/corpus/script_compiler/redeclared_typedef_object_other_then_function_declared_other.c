/* Typedefs n as double and declares r with it, then declares a double function n; main calls
   (*r)(1). */
typedef double n;
n r;
double n(double);
int main(void) {
    (*r)(1);
    return 0;
}
