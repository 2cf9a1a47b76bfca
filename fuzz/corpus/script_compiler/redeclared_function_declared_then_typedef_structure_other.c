/* Points r at int n(int), then typedefs n as struct T; main reads n[1]. */
int n(int);
int (*r)(int) = n;
typedef struct T { double m; char c; } n;
int main(void) {
    n[1];
    return 0;
}
