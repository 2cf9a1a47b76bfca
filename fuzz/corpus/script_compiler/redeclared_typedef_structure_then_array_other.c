/* Typedefs n as struct S and declares r with it, then declares char n[8]; main takes sizeof(n). */
typedef struct S { int m; } n;
n r;
char n[8];
int main(void) {
    sizeof(n);
    return 0;
}
