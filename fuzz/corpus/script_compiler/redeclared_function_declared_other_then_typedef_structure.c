/* Points r at the double function n, then typedefs n as a structure; main takes sizeof r. */
double n(double);
double (*r)(double) = &n;
typedef struct S { int m; } n;
int main(void) {
    sizeof r;
    return 0;
}
