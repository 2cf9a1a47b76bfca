/* Declares r of type struct n, then declares double n; main reads n[1]. */
struct n { int m; };
struct n r;
double n;
int main(void) {
    n[1];
    return 0;
}
