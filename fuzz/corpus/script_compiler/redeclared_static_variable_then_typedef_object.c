/* Points r at static int n, then typedefs n as int; main writes n x. */
static int n;
int *r = &n;
typedef int n;
int main(void) {
    n x; x;
    return 0;
}
