/* Typedefs n as an int pointer and declares r with it, then declares int n(int); main reads r->m. */
typedef int *n;
n r;
int n(int);
int main(void) {
    r->m;
    return 0;
}
