/* Points r at int n(int), then typedefs n as an int pointer; main takes sizeof(n). */
int n(int);
int (*r)(int) = n;
typedef int *n;
int main(void) {
    sizeof(n);
    return 0;
}
