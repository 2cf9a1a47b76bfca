/* Points r at the char array n, then typedefs n as double; main reads r[0]. */
char n[8];
char *r = n;
typedef double n;
int main(void) {
    r[0];
    return 0;
}
