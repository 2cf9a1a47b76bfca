/* Declares int n and points r at it, then reuses n as a typedef for struct T; main calls r with 1. */
int n;
int *r = &n;
typedef struct T { double m; char c; } n;
int main(void) {
    r(1);
    return 0;
}
