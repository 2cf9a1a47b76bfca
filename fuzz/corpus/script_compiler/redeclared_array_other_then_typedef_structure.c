/* Points r at the char array n, then typedefs n as a structure; main declares struct n y. */
char n[8];
char *r = n;
typedef struct S { int m; } n;
int main(void) {
    struct n y; y.m;
    return 0;
}
