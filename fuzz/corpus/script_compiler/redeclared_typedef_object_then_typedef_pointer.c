/* Typedefs n as int and sets r to 1, then typedefs n as an int pointer; main declares struct n y. */
typedef int n;
n r = 1;
typedef int *n;
int main(void) {
    struct n y; y.m;
    return 0;
}
