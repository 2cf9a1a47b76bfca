/* Sets r from the enumeration constant n, then defines the struct tag n; main names n alone. */
enum E { n };
enum E r = n;
struct n { double m; };
int main(void) {
    n;
    return 0;
}
