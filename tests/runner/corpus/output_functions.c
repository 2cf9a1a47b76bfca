/* puts, putchar and printf's result; main's result is taken modulo 256 */
int main(void) {
    int n;
    int c;
    puts("first line");
    for (c = 'a'; c <= 'e'; c++) putchar(c);
    putchar('\n');
    n = printf("%s|%5d|%-5d|%05.1f|%c\n", "text", 42, -42, 3.14159, 'Q');
    printf("%d %%\n", n);
    return 300;
}
