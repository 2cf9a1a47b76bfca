/* Typedefs n as struct T and declares r[2] with it, then declares a struct S variable n; main
   takes sizeof r. */
typedef struct T { double m; char c; } n;
n r[2];
struct S { int m; } n;
int main(void) {
    sizeof r;
    return 0;
}
