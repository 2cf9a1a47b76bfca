/* Typedefs n as int(int), so r is a function, then defines int n = 3; main reads r[0]. */
typedef int n(int);
n r;
int n = 3;
int main(void) {
    r[0];
    return 0;
}
