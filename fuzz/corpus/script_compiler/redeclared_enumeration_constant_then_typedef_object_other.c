/* Sets r from the enumeration constant n, then typedefs n as double; main reads r->m. */
enum E { n };
enum E r = n;
typedef double n;
int main(void) {
    r->m;
    return 0;
}
