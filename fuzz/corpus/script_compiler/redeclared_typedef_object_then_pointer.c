/* Typedefs n as int and sets r to 1, then declares int *n; main reads r.m. */
typedef int n;
n r = 1;
int *n;
int main(void) {
    r.m;
    return 0;
}
