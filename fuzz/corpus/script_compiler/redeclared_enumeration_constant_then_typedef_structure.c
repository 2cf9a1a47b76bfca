/* Sets r from the enumeration constant n, then typedefs n as a structure; main calls n(1). */
enum E { n };
enum E r = n;
typedef struct S { int m; } n;
int main(void) {
    n(1);
    return 0;
}
