/* Points r at the char array n, then typedefs n as a function type; main takes sizeof r. */
char n[8];
char *r = n;
typedef int n(int);
int main(void) {
    sizeof r;
    return 0;
}
