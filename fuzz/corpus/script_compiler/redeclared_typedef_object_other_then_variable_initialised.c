/* Typedefs n as double and declares r with it, then defines int n = 3; main reads r->m. */
typedef double n;
n r;
int n = 3;
int main(void) {
    r->m;
    return 0;
}
