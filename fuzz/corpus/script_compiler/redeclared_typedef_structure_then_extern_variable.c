/* Typedefs n as struct S and declares r with it, then declares extern int n; main takes sizeof r. */
typedef struct S { int m; } n;
n r;
extern int n;
int main(void) {
    sizeof r;
    return 0;
}
