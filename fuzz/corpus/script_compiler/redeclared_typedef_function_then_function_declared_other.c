/* Typedefs n as int(int), so r is a function, then declares a double function n; main names r
   alone. */
typedef int n(int);
n r;
double n(double);
int main(void) {
    r;
    return 0;
}
