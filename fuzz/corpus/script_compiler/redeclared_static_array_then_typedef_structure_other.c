/* Points r at static int n[2], then typedefs n as struct T; main calls n(1). */
static int n[2];
int *r = n;
typedef struct T { double m; char c; } n;
int main(void) {
    n(1);
    return 0;
}
