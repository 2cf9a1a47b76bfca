/* Typedefs n as int(int), so r is a function, then defines a double function n; main takes sizeof
   r. */
typedef int n(int);
n r;
double n(double a) { return a; }
int main(void) {
    sizeof r;
    return 0;
}
