/* Sets r from the enumeration constant n, then typedefs n as a function type; main reads r.m. */
enum E { n };
enum E r = n;
typedef int n(int);
int main(void) {
    r.m;
    return 0;
}
