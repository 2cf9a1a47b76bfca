/* Points r at the int array n, then typedefs n as an int pointer; main names r alone. */
int n[4];
int *r = n;
typedef int *n;
int main(void) {
    r;
    return 0;
}
