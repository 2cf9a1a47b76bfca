/* Points r at extern int n, then typedefs n as double; main takes sizeof n. */
extern int n;
int *r = &n;
typedef double n;
int main(void) {
    sizeof n;
    return 0;
}
