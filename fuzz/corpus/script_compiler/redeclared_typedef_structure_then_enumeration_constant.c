/* Typedefs n as struct S and declares r with it, then makes n an enumeration constant; main reads
   n[1]. */
typedef struct S { int m; } n;
n r;
enum E { n };
int main(void) {
    n[1];
    return 0;
}
