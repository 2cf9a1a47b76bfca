/* Typedefs n as int(int), so r is a function, then defines the struct tag n; main reads n.m. */
typedef int n(int);
n r;
struct n { double m; };
int main(void) {
    n.m;
    return 0;
}
