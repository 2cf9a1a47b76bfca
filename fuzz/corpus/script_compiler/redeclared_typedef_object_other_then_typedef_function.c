/* Typedefs n as double and declares r with it, then typedefs n as int(int); main takes sizeof n. */
typedef double n;
n r;
typedef int n(int);
int main(void) {
    sizeof n;
    return 0;
}
