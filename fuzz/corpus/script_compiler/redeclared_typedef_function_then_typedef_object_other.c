/* Typedefs n as int(int), so r is a function, then typedefs n as double; main takes sizeof(n). */
typedef int n(int);
n r;
typedef double n;
int main(void) {
    sizeof(n);
    return 0;
}
