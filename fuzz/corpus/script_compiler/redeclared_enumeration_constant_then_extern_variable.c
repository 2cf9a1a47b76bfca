/* Sets r from the enumeration constant n, then declares extern int n; main takes sizeof(n). */
enum E { n };
enum E r = n;
extern int n;
int main(void) {
    sizeof(n);
    return 0;
}
