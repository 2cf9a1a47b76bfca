/* Points r at int n(), then typedefs n as int; main reads r[0]. */
int n();
int (*r)() = n;
typedef int n;
int main(void) {
    r[0];
    return 0;
}
