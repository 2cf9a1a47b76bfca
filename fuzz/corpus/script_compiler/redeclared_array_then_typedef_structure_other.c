/* Points r at the int array n, then typedefs n as struct T; main takes sizeof r. */
int n[4];
int *r = n;
typedef struct T { double m; char c; } n;
int main(void) {
    sizeof r;
    return 0;
}
