/* Points r at int n = 3, then typedefs n as double; main takes &r. */
int n = 3;
int *r = &n;
typedef double n;
int main(void) {
    &r;
    return 0;
}
