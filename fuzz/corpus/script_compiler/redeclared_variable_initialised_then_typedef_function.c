/* Points r at int n = 3, then typedefs n as int(int); main calls r(1). */
int n = 3;
int *r = &n;
typedef int n(int);
int main(void) {
    r(1);
    return 0;
}
